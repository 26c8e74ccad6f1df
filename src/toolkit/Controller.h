#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/Events.h"

namespace pebblix::toolkit {

class Controller;
class GComponent;

// Told when a controller changes page (gears, radio buttons bound to a controller).
class ControllerClient {
  public:
    virtual ~ControllerClient() = default;
    virtual void OnControllerChanged(Controller& c) = 0;
    // The controller is going away; forget it.
    virtual void OnControllerDestroyed(Controller& c) = 0;
};

// Named pages of a component; gears of its children show, move, resize or recolour objects by page.
class Controller {
  public:
    Controller(GComponent* owner, std::string name, std::vector<std::string> pages);
    ~Controller();
    Controller(const Controller&) = delete;
    Controller& operator=(const Controller&) = delete;

    const std::string& name() const { return name_; }
    GComponent* owner() const { return owner_; }

    int selectedIndex() const { return selected_; }
    // Out of range: a warning, and nothing changes.
    void SetSelectedIndex(int index);
    // The page name; "" when the controller has no pages.
    const std::string& selectedPage() const;
    // False (and a warning) when there is no such page.
    bool SetSelectedPage(std::string_view page);
    int previousIndex() const { return previous_; }
    const std::string& previousPage() const;

    int pageCount() const { return static_cast<int>(pages_.size()); }
    const std::string& GetPageName(int index) const;
    // -1 when absent.
    int GetPageIndex(std::string_view page) const;
    bool HasPage(std::string_view page) const { return GetPageIndex(page) >= 0; }
    const std::vector<std::string>& pages() const { return pages_; }

    // Plays a transition of the owner when the page changes from one of `from` to one of `to`
    // (empty = any page).
    void AddPlayAction(std::vector<std::string> from, std::vector<std::string> to, std::string transition);

    EventListener onChanged;

    void AddClient(ControllerClient* c);
    void RemoveClient(ControllerClient* c);

  private:
    struct Action {
        std::vector<std::string> from, to;
        std::string transition;
    };
    void Changed();

    GComponent* owner_;
    std::string name_;
    std::vector<std::string> pages_;
    int selected_ = 0, previous_ = -1;
    std::vector<ControllerClient*> clients_;
    std::vector<Action> actions_;
    bool notifying_ = false;
};

}  // namespace pebblix::toolkit
