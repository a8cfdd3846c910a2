// The order in which the enabled options' scripts run: by load order, then
// each option after the options its LoadAfter list names.

#include <algorithm>
#include <list>

#include "MivoCfg/options/option_manager.h"
#include "platform/files/files.h"

namespace mivocfg {
namespace {

using Ordered = std::list<std::shared_ptr<CTKOptionObj>>;

// Smaller load order first; equal load orders keep list order.
Ordered by_load_order(const COptionMgr::OptionList& options) {
    Ordered ordered;
    for (const auto& item : options) {
        const CTKOption& option = item->option();
        if (!option.installed || !option.enabled) continue;
        const auto later = std::find_if(ordered.begin(), ordered.end(), [&](const auto& placed) {
            return placed->option().load_order > option.load_order;
        });
        ordered.insert(later, item);
    }
    return ordered;
}

Ordered::iterator find_after(Ordered& ordered, Ordered::iterator from, const std::string& name) {
    return std::find_if(std::next(from), ordered.end(),
                        [&](const auto& item) { return platform::equals_nocase(item->option().name, name); });
}

struct PassResult {
    bool moved = false;
    bool names_itself = false;
};

// One walk from the head: an option that must load after one standing later
// is moved just behind it, and is met again at its new place. Options that
// name each other would trade places for ever within one walk, so a walk
// makes at most `move_limit` moves.
PassResult order_pass(Ordered& ordered, std::size_t move_limit) {
    PassResult result;
    std::size_t moves = 0;
    for (auto it = ordered.begin(); it != ordered.end() && moves < move_limit;) {
        const auto next = std::next(it);
        const CTKOption& option = (*it)->option();
        for (const std::string& name : option.load_after) {
            if (platform::equals_nocase(name, option.name)) {
                result.names_itself = true;
                break;
            }
            const auto target = find_after(ordered, it, name);
            if (target == ordered.end()) continue;
            ordered.splice(std::next(target), ordered, it);
            result.moved = true;
            ++moves;
        }
        it = next;
    }
    return result;
}

}  // namespace

COptionMgr::OptionList COptionMgr::OrderEnabledOptions() {
    LoadDetails(false);
    Ordered ordered = by_load_order(options_);
    const std::size_t limit = std::max<std::size_t>(1, ordered.size() * ordered.size());
    // Every pass that moves something uses up one of n passes, n being the
    // square of the count; an option naming itself ends the ordering.
    for (std::size_t passes_left = limit;;) {
        const PassResult pass = order_pass(ordered, limit);
        if (!pass.moved || pass.names_itself || --passes_left == 0) break;
    }
    return OptionList(ordered.begin(), ordered.end());
}

}  // namespace mivocfg
