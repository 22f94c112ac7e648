#include "UI/Components/ChoiceSelection.h"

namespace ChoiceSelection {

int selectedIndex(const QVariantList &values, const QVariant &selection)
{
    // An undefined selection matches nothing, not even an undefined value.
    if (!selection.isValid()) {
        return -1;
    }
    for (int i = 0; i < values.size(); ++i) {
        if (values.at(i) == selection) {
            return i;
        }
    }
    return -1;
}

} // namespace ChoiceSelection
