/*
 * Holds the one list of objects that advance with the UI clock and the services shared by the
 * toolkit. A tick runs the tweens and then walks that list, and entries removed during the walk
 * are only nulled, so that indexes stay valid until the outermost tick compacts the list.
 */
#include "toolkit/Ticker.h"

#include <algorithm>

#include "toolkit/GTween.h"
#include "toolkit/Painter.h"
#include "toolkit/UIConfig.h"

namespace pebblix::toolkit {

namespace {
std::vector<ITickable*>& List() {
    static std::vector<ITickable*> list;
    return list;
}
bool g_ticking = false;
UIServices g_services;
uint32_t g_generation = 1;
}  // namespace

UIServices& Services() {
    return g_services;
}
void SetServices(UIServices services) {
    g_services = std::move(services);
    // A user that keeps the last number it saw can tell that the services were replaced.
    ++g_generation;
    Painter::ResetSharedTextures();
}

uint32_t ServicesGeneration() {
    return g_generation;
}

void PlaySound(const std::string& sound, float volume) {
    if (!sound.empty() && UIConfig::playSound) UIConfig::playSound(sound, volume);
}

void Ticker::Add(ITickable* t) {
    if (!Contains(t)) List().push_back(t);
}

void Ticker::Remove(ITickable* t) {
    auto& list = List();
    auto it = std::find(list.begin(), list.end(), t);
    if (it == list.end()) return;
    if (g_ticking)
        *it = nullptr;  // compacted after the walk
    else
        list.erase(it);
}

bool Ticker::Contains(const ITickable* t) {
    const auto& list = List();
    return std::find(list.begin(), list.end(), t) != list.end();
}

size_t Ticker::activeCount() {
    return static_cast<size_t>(std::count_if(List().begin(), List().end(), [](auto* p) { return p; }));
}

void Ticker::Tick(double dt, double unscaledDt) {
    if (unscaledDt < 0) unscaledDt = dt;
    GTween::Tick(dt, unscaledDt);
    // A Tick called from inside an entry's Tick must not compact, because the outer walk still
    // indexes the list.
    const bool outer = !g_ticking;
    g_ticking = true;
    auto& list = List();
    // Entries added during the walk start with the next tick.
    const size_t n = list.size();
    for (size_t i = 0; i < n && i < list.size(); ++i)
        if (ITickable* t = list[i]) t->Tick(dt, unscaledDt);
    if (outer) {
        g_ticking = false;
        std::erase(list, nullptr);
    }
}

}  // namespace pebblix::toolkit
