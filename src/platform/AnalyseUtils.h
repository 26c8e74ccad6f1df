#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene.h"

namespace pebblix {

// The game's side of the analytics SDK: a component of "main" that starts the SDK from the native
// registration string when the scene starts, and the static reports the game makes.
class AnalyseUtils : public engine::Component {
  public:
    // Field 0 of the registration string, appended to every uploaded error log; "" until the start.
    static inline std::string Sign_;
    static inline double StartModelTime = 0;  // kept for the SDK binding; unused

    void Start() override;
    ~AnalyseUtils() override;

    // Starts the SDK from a registration string "sign|app key|channel"; an empty one does nothing.
    static void StartFrom(const std::string& registration);

    static void Event(std::string_view eve, std::string_view desc);
    static void Event(std::string_view eve, std::string_view desc, std::string_view desc2);
    static void CloseWndEvent(std::string_view eve, std::string_view desc2, std::string_view desc3,
                              std::string_view desc4, std::string_view desc5);
    static void StartModel(std::string_view Model_);
    static void StartLevel(int lv);
    static void FinishLevel(int lv);
    static void FailLevel(int lv);
    static void Pay(double cash, int source, double coin);
    static void Use(std::string_view item, int amount, double price);
};

// "a|b|c" → {"a", "b", "c"}; "" → {""}.
std::vector<std::string> SplitBar(std::string_view s);

}  // namespace pebblix
