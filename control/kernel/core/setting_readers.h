#pragma once
// Typed reads of machine settings in the current section, through the
// two-layer lookup: texts, lists of numbers, characters and small vectors.

#include <cstdint>
#include <functional>
#include <string>

struct ControlContext;
struct BitSet512;

// The text (the default when missing), cut to maxLength when that is not 0.
std::string ctl_read_setting_text(const char* name, std::size_t maxLength, const char* defaultText);
// n decimal numbers of the text (the default text when missing) as bytes;
// missing numbers give 0. Returns how many numbers the text gave.
int ctl_read_setting_bytes(const char* name, uint8_t* out, int n, const char* defaultText);
// n doubles; missing ones (and all, for an empty text) 0.
void ctl_read_setting_doubles(const char* name, int n, double* out, const char* defaultText);
// The first character, or the default when the text is empty.
char ctl_read_setting_char(const char* name, char defaultValue);
// Up to four doubles, stopping at the end of the text; zeros otherwise.
void ctl_read_setting_vec4(const char* name, const ControlContext* ctx, double out[4], const char* defaultText);
// Four flags: all the default first, then up to four numbers (C notation).
void ctl_read_setting_bools4(const char* name, const ControlContext* ctx, uint8_t out[4], bool defaultFlag);
// Four integers: all the default first, then up to four numbers (C notation).
void ctl_read_setting_ints4(const char* name, const ControlContext* ctx, int out[4], int defaultValue);
// axisCount values, "%g", separated by one blank, in the current section.
void ctl_write_setting_doubles(const char* name, const ControlContext* ctx, const double* values);
// The keys name0 .. name49 of the default section: every listed number
// below 512 (C notation) sets its bit.
void ctl_read_valid_set(const char* name, BitSet512& set);

// Adds a bitmap named by a toolbar-button setting to the input or output
// image list and gives the index of its first image, or -1 when it cannot
// be found or loaded. Installed by the main frame.
using ToolbarImageLoader = std::function<int(const std::string& image, bool isInput)>;
void ctl_set_toolbar_image_loader(ToolbarImageLoader loader);

// The button of an input or output on the input/output bar: the default for
// an empty value; a plain number; or "image@offset" (the offset added to the
// first index of the image's added bitmaps). Any failure gives the default.
int ctl_read_toolbar_button(const char* key, int defaultValue, bool isInput);
