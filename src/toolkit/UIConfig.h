#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render.h"
#include "engine/text.h"

namespace pebblix::toolkit {

// What the toolkit draws with, measures text with and reads package files through. The app installs
// its renderer, text renderer and resources; tests install a recording renderer, a fake measurer and
// files in memory.
struct UIServices {
    engine::Renderer* renderer = nullptr;
    engine::TextRenderer* text = nullptr;
    // Bytes of a file below the asset roots, or nothing when it is missing (without logging: the
    // toolkit probes several places and reports what it could not find itself).
    std::function<std::optional<std::vector<uint8_t>>(std::string_view path)> readFile;
    // Where a file of `readFile` lies on the disk ("" when it is not a plain file there): pages asked
    // for ahead are then read by the decoding thread.
    std::function<std::string(std::string_view path)> filePath;
};

UIServices& Services();
// Installs new services. Textures made through the previous renderer are then forgotten, not destroyed
// (that renderer may be gone).
void SetServices(UIServices services);
// Changes with every SetServices.
uint32_t ServicesGeneration();

// Settings the game sets once.
struct UIConfig {
    // Plays a sound by the game's sound name (button clicks, transition sound items).
    static inline std::function<void(const std::string& sound, float volume)> playSound;
    // Played by every button without a sound of its own; empty = silent.
    static inline std::string buttonSound;
    static inline float buttonSoundVolume = 1;
    // How far (screen pixels) a press must travel before it counts as a drag or a scroll.
    static inline float dragThreshold = 10;
};

void PlaySound(const std::string& sound, float volume);

}  // namespace pebblix::toolkit
