/*
 * Turns removed option records into checkable rows and ticked rows back into records, linked by
 * the index stored in each row, so both calls must get the same, unchanged vector.
 */
#include "Kitwright/option/reinstall_list.h"

#include <QListWidget>

#include "ui/text/qt_strings.h"

namespace kitoption {

void fill_reinstall_list(QListWidget* list, const std::vector<OptionListItem*>& removed,
                         const std::function<std::string(mivocfg::IMivoOptionObj&)>& name_of) {
    for (std::size_t i = 0; i < removed.size(); ++i) {
        auto* item = new QListWidgetItem(ui::qt_text(name_of(removed[i]->option())));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        item->setData(Qt::UserRole, static_cast<int>(i));
        list->addItem(item);
    }
}

std::vector<OptionListItem*> ticked_records(const QListWidget* list, const std::vector<OptionListItem*>& removed) {
    std::vector<OptionListItem*> chosen;
    // Walking up from the bottom puts higher indexes first: with rows 0 and 2 ticked, record 2
    // comes before record 0.
    for (int i = list->count() - 1; i >= 0; --i) {
        const QListWidgetItem* item = list->item(i);
        if (item->checkState() == Qt::Checked) chosen.push_back(removed[item->data(Qt::UserRole).toInt()]);
    }
    return chosen;
}

}  // namespace kitoption
