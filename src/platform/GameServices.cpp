/*
 * Turns each achievement report into a log line and a record kept in call order, whose flag tells
 * steps from percent; signedIn is not checked here, so callers have to ask first.
 */
#include "platform/GameServices.h"

#include "engine/log.h"

namespace pebblix {

void LoggingGameServices::SetAchievement(const std::string& id, int percent) {
    engine::Log::Info("game services: achievement " + id + " at " + std::to_string(percent) + "%");
    reports.push_back({id, percent, false});
}

void LoggingGameServices::SetAchievementStep(const std::string& id, int steps) {
    engine::Log::Info("game services: achievement " + id + " at step " + std::to_string(steps));
    reports.push_back({id, steps, true});
}

void LoggingGameServices::ShowingAchievements() {
    engine::Log::Info("game services: achievements screen");
    ++screens;
}

}  // namespace pebblix
