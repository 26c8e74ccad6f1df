#pragma once
#include <vector>

#include "engine/render.h"
#include "toolkit/Geometry.h"

namespace pebblix::toolkit {

// Turns the tree's drawing into renderer calls for one frame: quads with rotation about a pivot,
// nested clipping (intersected, in screen pixels), culling of what lies outside the clip.
class Painter {
  public:
    Painter(engine::Renderer& renderer, Rect screen);
    ~Painter();
    engine::Renderer& renderer() { return renderer_; }

    // Clips to `local` mapped through `world` (its bounding box when rotated); nested clips intersect.
    void PushClip(const Affine& world, const Rect& local);
    void PopClip();
    const Rect& clip() const { return clip_; }
    // True when `local` mapped through `world` lies wholly outside the clip.
    bool Culled(const Affine& world, const Rect& local) const;

    // `src` in texture pixels (w == 0: whole texture), `local` in the object's coordinates.
    void DrawQuad(engine::TextureId texture, const Rect& src, const Rect& local, const Affine& world,
                  Color tint, bool grey, engine::BlendMode blend = engine::BlendMode::Alpha);
    // A nine-slice: the borders (l, t, r, b in source pixels) keep their size, the middle stretches.
    void DrawNine(engine::TextureId texture, const Rect& src, const float nine[4], const Rect& local,
                  const Affine& world, Color tint, bool grey);
    void FillRect(const Rect& local, const Affine& world, Color c, bool grey);
    void FillRoundRect(const Rect& local, float radius, const Affine& world, Color c, bool grey);
    void FillEllipse(const Rect& local, const Affine& world, Color c, bool grey);

    int calls() const { return calls_; }

    static Color Grey(Color c);
    // Shared textures for shapes, made once per renderer.
    static engine::TextureId WhiteTexture(engine::Renderer& r);
    static engine::TextureId DiscTexture(engine::Renderer& r);
    static constexpr int kDiscSize = 64;
    // Forgets the shared textures (the renderer they belong to is going away).
    static void ResetSharedTextures();

  private:
    engine::Renderer& renderer_;
    Rect screen_, clip_;
    std::vector<Rect> stack_;
    int calls_ = 0;
};

}  // namespace pebblix::toolkit
