// The state of a window's menu: which of its commands are enabled and which
// are checked. Each kind of window works its state out with one pure
// function of the window's state and of the program's (ProgramState); the
// frame applies it to the menu after activation and after every command.
// Commands a state does not name keep the state the menu was loaded with.
#pragma once

#include <optional>
#include <vector>

namespace shell {

// What the windows' menu states depend on besides the window itself.
struct ProgramState {
    bool editorOpen = false;        // the article editor is open (it works on one article)
    bool searchDialogOpen = false;  // the search dialog is open
    // The undo history of the active window's catalogue has a step to take
    // back, or one to make again.
    bool canUndo = false;
    bool canRedo = false;
    // The active window's catalogue is open for reading only: every command
    // that would change it is grayed.
    bool readOnly = false;
};

class MenuState {
  public:
    struct Item {
        int id;
        std::optional<bool> enabled;
        std::optional<bool> checked;
    };

    MenuState& enable(int id, bool enabled = true);
    MenuState& check(int id, bool checked);

    // Unset when the state does not name the command.
    std::optional<bool> enabled(int id) const;
    std::optional<bool> checked(int id) const;
    const std::vector<Item>& items() const { return items_; }

  private:
    Item& item(int id);
    std::vector<Item> items_;
};

}  // namespace shell
