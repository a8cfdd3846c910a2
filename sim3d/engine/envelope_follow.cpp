/*
 * Holds one process-wide rebuild callback and runs it when the shown envelope's owner moves.
 */
#include "sim3d/engine/envelope_follow.h"

#include <utility>

namespace ko3d {
namespace {

EnvelopeRebuild& envelope_rebuild() {
    static EnvelopeRebuild rebuild;
    return rebuild;
}

}  // namespace

void SetEnvelopeRebuild(EnvelopeRebuild rebuild) { envelope_rebuild() = std::move(rebuild); }

void EnvelopeOwnerMoved(SimWindowContext& context, int intId) {
    const EnvelopeRebuild& rebuild = envelope_rebuild();
    // An empty std::function throws when called, so it is tested first.
    if (rebuild && context.envelopeClump && context.envelopeOwner == intId) rebuild(context, intId);
}

}  // namespace ko3d
