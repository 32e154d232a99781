#pragma once

#include <QComboBox>

namespace q3l {

// Shows a value a reader reported in a list whose item index is the value: a value the list
// does not have leaves it without a selection, so that a later "Set" is refused instead of
// sending a value the reader never reported.
inline void showListValue(QComboBox *list, int value)
{
    list->setCurrentIndex(value >= 0 && value < list->count() ? value : -1);
}

} // namespace q3l
