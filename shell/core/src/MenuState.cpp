/*
 * Keeps an optional enabled and an optional checked value for each menu id; the setters can be
 * chained, and the readers answer nullopt for an unknown id as well as for a value not set.
 */
#include "shell/MenuState.h"

namespace shell {

// A missing id is added with both values unset.
MenuState::Item& MenuState::item(int id) {
    for (Item& i : items_) {
        if (i.id == id) {
            return i;
        }
    }
    items_.push_back({id, std::nullopt, std::nullopt});
    return items_.back();
}

MenuState& MenuState::enable(int id, bool enabled) {
    item(id).enabled = enabled;
    return *this;
}

MenuState& MenuState::check(int id, bool checked) {
    item(id).checked = checked;
    return *this;
}

std::optional<bool> MenuState::enabled(int id) const {
    for (const Item& i : items_) {
        if (i.id == id) {
            return i.enabled;
        }
    }
    return std::nullopt;
}

std::optional<bool> MenuState::checked(int id) const {
    for (const Item& i : items_) {
        if (i.id == id) {
            return i.checked;
        }
    }
    return std::nullopt;
}

}  // namespace shell
