// Model files name their textures; reading one is the texture floor's work.
// This weak stand-in keeps the model floors linkable on their own (the fuzz
// target, a library built without textures): a model then loads without
// its textures. The texture floor's own definition takes its place.
#include "sim3d/render/core/library.h"
#include "sim3d/render/rwl.h"

__attribute__((weak)) RwTexture RwReadTexture(const char*) {
    rwl::Library::get().fail(rwBADFILE);
    return 0;
}
