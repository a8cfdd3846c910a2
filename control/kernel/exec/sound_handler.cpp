// The handler of the sound command: the request goes to the sound thread at
// the command's start; a command that waits polls the request's ticket.
#include "control/kernel/exec/command_handlers.h"
#include "control/kernel/exec/handler_support.h"
#include "control/kernel/exec/exec_engine.h"
#include "control/kernel/machine/sound_thread.h"

namespace {

// handlerWork[0]: the option word; [1]: the ticket.
uint16_t options_of(const QueueNode* node) { return static_cast<uint16_t>(node->handlerWork[0]); }

SoundRequest request_of(const QueueNode* node) {
    const PlaySoundData& d = node->block->sound;
    SoundRequest r;
    r.options = options_of(node);
    r.value = d.count;
    r.track = d.track;
    r.file = d.fileName;
    return r;
}

bool waits_for_silence(uint16_t options) { return (options & SOUND_NO_FILE) && (options & SOUND_DONE_AT_END); }

void queued(QueueNode* node) {
    const PlaySoundData& d = node->block->sound;
    uint16_t options = d.options;
    if (!d.fileName[0] && !(options & SOUND_CD)) options |= SOUND_NO_FILE;
    node->handlerWork[0] = options;
    if (options & (SOUND_DONE_AT_START | SOUND_DONE_AT_END)) node->flags |= NODE_DRAIN_BEFORE | NODE_DRAIN_AFTER;
    if (options & SOUND_CD) sound_start_thread();  // the CD device opens early
}

}  // namespace

int32_t sound_handler(void* first, void* second, int32_t message) {
    if (message == HM_LOOKAHEAD || message == HM_DISCARD) return 1;
    QueueNode* node = node_arg(second);
    if (!node || !node->block) return 1;
    switch (message) {
    case HM_QUEUED: queued(node); return 1;
    case HM_START: {
        if (waits_for_silence(options_of(node))) return 1;
        const uint32_t ticket = sound_thread().Play(request_of(node));
        node->handlerWork[1] = ticket;
        return ticket ? 1 : 0;
    }
    case HM_POLL:
        if (waits_for_silence(options_of(node))) return sound_thread().Silent() ? 1 : 0;
        return sound_thread().Done(node->handlerWork[1]) ? 1 : 0;
    default: return 1;
    }
}

void sound_install() { handler_set_default(CMD_PLAY_SOUND, sound_handler); }
