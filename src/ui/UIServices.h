#pragma once
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "engine/current.h"

namespace pebblix {

// What a window opened by name is told: a text, an index and what to do when it is done.
struct WindowRequest {
    std::string text = {};
    int index = -1;
    std::function<void()> done = {};
};

// What the window layer and the games ask of the layers above them: windows opened by name (a level
// list opening the themes) and the chosen background. `app/` fills it at start-up and owns it for
// the run.
class UIServices : public engine::Current<UIServices> {
  public:
    using Opener = std::function<void(const WindowRequest&)>;

    void Register(std::string name, Opener open);
    // False, with a log line, when no window of that name is registered this run.
    static bool Open(std::string_view name, const WindowRequest& request = {});

    // The number of the chosen background package ("UI/bgcom_" + n), -1 for none.
    std::function<int()> background;
    static int Background();

    // Stops the tutorial's pointing finger when a touch ends an idle spell.
    std::function<void()> stopFinger;

  private:
    std::map<std::string, Opener, std::less<>> openers_;
};

}  // namespace pebblix
