#pragma once
// Texts of a window about to open, drawn into the text renderer's cache a slice at a time in frames
// with time to spare. Shaping and hinting a window's labels the first time costs more than a frame
// (a font size opened, every glyph hinted); warmed, the window's first frame only makes textures.
#include <functional>
#include <memory>
#include <string>

namespace pebblix::toolkit {

class GObject;
class GComponent;

class TextWarmer {
  public:
    // Work a frame gives the warmer at most, and how long the frame itself may have taken for it to
    // give any: a busy frame is left alone.
    static constexpr double kSliceSeconds = 0.003;
    static constexpr double kBusyFrameSeconds = 0.006;

    // Builds the component of `url` off stage and prepares its shown texts; `fill` first puts in the
    // words the window's code sets when it opens. Nothing happens when the package is not loaded.
    static void Warm(std::string url, std::function<void(GComponent&)> fill = {});
    // An object already built and not drawn yet.
    static void Warm(const std::shared_ptr<GObject>& object);
    // Prepares texts until `seconds` have gone; returns how many fields it prepared.
    static int Tick(double seconds = kSliceSeconds);
    static bool pending();
    static void Clear();
};

}  // namespace pebblix::toolkit
