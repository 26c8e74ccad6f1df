/*
 * Holds the selected page of a named set and spreads each change of it. SetSelectedPage goes
 * through SetSelectedIndex, which records the old page and runs Changed: clients first, then
 * matching transitions, then the owner, and onChanged last. Clients are plain pointers, so one
 * must be removed before it is destroyed.
 */
#include "toolkit/Controller.h"

#include <algorithm>

#include "engine/log.h"
#include "toolkit/GComponent.h"
#include "toolkit/Transition.h"

namespace pebblix::toolkit {

namespace {
// Page names are returned by reference, so the answer for an index out of range needs a string
// that outlives the call.
const std::string kEmpty;

// An empty list matches every page: an action from {} to {"open"} plays on any change that lands
// on "open".
bool Matches(const std::vector<std::string>& set, const std::string& page) {
    return set.empty() || std::find(set.begin(), set.end(), page) != set.end();
}
}  // namespace

Controller::Controller(GComponent* owner, std::string name, std::vector<std::string> pages)
    : owner_(owner), name_(std::move(name)), pages_(std::move(pages)) {
    if (pages_.empty()) selected_ = -1;
}

Controller::~Controller() {
    // Works on a copy with the list already emptied, so a client that calls RemoveClient from its
    // callback cannot disturb the loop.
    const auto clients = clients_;
    clients_.clear();
    for (ControllerClient* c : clients) c->OnControllerDestroyed(*this);
}

void Controller::SetSelectedIndex(int index) {
    // Selecting the current page again tells nobody and leaves previous_ as it was.
    if (index == selected_) return;
    if (index < 0 || index >= pageCount()) {
        engine::Log::Warn("UI: controller \"" + name_ + "\" has no page " + std::to_string(index) + " (" +
                          std::to_string(pageCount()) + " pages)");
        return;
    }
    previous_ = selected_;
    selected_ = index;
    Changed();
}

const std::string& Controller::selectedPage() const {
    return GetPageName(selected_);
}

const std::string& Controller::previousPage() const {
    return GetPageName(previous_);
}

bool Controller::SetSelectedPage(std::string_view page) {
    const int i = GetPageIndex(page);
    if (i < 0) {
        engine::Log::Warn("UI: controller \"" + name_ + "\" has no page \"" + std::string(page) + "\"");
        return false;
    }
    SetSelectedIndex(i);
    return true;
}

const std::string& Controller::GetPageName(int index) const {
    return index >= 0 && index < pageCount() ? pages_[index] : kEmpty;
}

int Controller::GetPageIndex(std::string_view page) const {
    for (int i = 0; i < pageCount(); ++i)
        if (pages_[i] == page) return i;
    return -1;
}

void Controller::AddPlayAction(std::vector<std::string> from, std::vector<std::string> to,
                               std::string transition) {
    actions_.push_back({std::move(from), std::move(to), std::move(transition)});
}

void Controller::AddClient(ControllerClient* c) {
    // A client added twice is still told once per change.
    if (std::find(clients_.begin(), clients_.end(), c) == clients_.end()) clients_.push_back(c);
}

void Controller::RemoveClient(ControllerClient* c) {
    auto it = std::find(clients_.begin(), clients_.end(), c);
    if (it == clients_.end()) return;
    // During a notification the slot is only blanked; erasing it would shift the later clients and
    // make the loop skip one.
    if (notifying_)
        *it = nullptr;
    else
        clients_.erase(it);
}

void Controller::Changed() {
    // A client may change this controller's page and re-enter here. Only the outermost call lowers
    // the flag and removes blanked slots, since its loop still relies on their positions. Looping
    // by index also allows AddClient to grow the list meanwhile.
    const bool outer = !notifying_;
    notifying_ = true;
    // Clients may change pages of other controllers or go away while being told.
    for (size_t i = 0; i < clients_.size(); ++i)
        if (ControllerClient* c = clients_[i]) c->OnControllerChanged(*this);
    if (outer) {
        notifying_ = false;
        std::erase(clients_, nullptr);
    }
    for (const Action& a : actions_)
        if (Matches(a.from, previousPage()) && Matches(a.to, selectedPage()) && owner_)
            if (Transition* t = owner_->GetTransition(a.transition)) t->Play();
    if (owner_) owner_->HandleControllerChanged(*this);
    EventContext ctx;
    ctx.sender = ctx.initiator = owner_;
    onChanged.Call(ctx);
}

}  // namespace pebblix::toolkit
