#ifndef MIVO_PREVIEW_SURFACE_H
#define MIVO_PREVIEW_SURFACE_H
/* What the engine hands the window it was opened on. The "window handle"
   given to the engine's open is a pointer to a PreviewSurface; on redraw
   the engine calls present() with the stock, under its own lock, and the
   window copies what it needs and draws later on its own thread. Plain C so
   that an engine built apart from the program can fill it. */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct PreviewStock {
    int columns;             /* cells along X */
    int rows;                /* cells along Y */
    double originX, originY; /* lower corner of cell (0, 0) */
    double cell;             /* cell edge, internal unit */
    double bottom, top;      /* stock box in Z */
    const float* heights;    /* rows * columns, row after row; top of the material */
    const uint32_t* colours; /* rows * columns, 0x00RRGGBB */
    double firstAngle;       /* view angles as last set */
    double secondAngle;
    /* The rows that may have changed since the previous present (every row
       after an open): a window keeping a copy of the last stock presented
       need copy only these. */
    int changedFirstRow;
    int changedRowCount;
} PreviewStock;

typedef struct PreviewSurface {
    void* user;
    void (*present)(void* user, const PreviewStock* stock);
} PreviewSurface;

#ifdef __cplusplus
}
#endif

#endif
