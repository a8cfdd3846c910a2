#pragma once
// The list of removed options both hosts' reinstall dialogs offer: one
// unticked, checkable row per record, in the records' order, and the
// records the operator ticked.

#include <functional>
#include <string>
#include <vector>

#include "Kitwright/option/option_list_item.h"

class QListWidget;

namespace kitoption {

// Each row shows the name `name_of` gives its option and remembers its
// record's index.
void fill_reinstall_list(QListWidget* list, const std::vector<OptionListItem*>& removed,
                         const std::function<std::string(mivocfg::IMivoOptionObj&)>& name_of);
// The ticked records, from the last row to the first.
std::vector<OptionListItem*> ticked_records(const QListWidget* list, const std::vector<OptionListItem*>& removed);

}  // namespace kitoption
