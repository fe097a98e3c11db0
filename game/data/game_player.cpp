#include "game/data/game_player.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <string>

#include "engine/core/app.h"
#include "engine/core/string_utils.h"

namespace KES {

namespace {

std::atomic<WallClockSource> g_WallClock{nullptr};

}  // namespace

std::int64_t WallClockSeconds() {
    if (const WallClockSource source = g_WallClock.load()) return source();
    return static_cast<std::int64_t>(std::time(nullptr));
}

void SetWallClockSource(WallClockSource source) {
    g_WallClock.store(source);
}

}  // namespace KES

// ---------------------------------------------------------------------------------------------------

gsPlayer_Health::gsPlayer_Health(const gsPlayer_Health& other) : m_owner(nullptr) {
    *this = other;
}

gsPlayer_Health& gsPlayer_Health::operator=(const gsPlayer_Health& other) {
    refillRunning = other.refillRunning;
    count = other.count;
    period = other.period;
    countdown = other.countdown;
    lossTimes = other.lossTimes;
    return *this;
}

int gsPlayer_Health::GetMaximum() const {
    return m_owner ? m_owner->GetItemCount("life") : 0;
}

bool gsPlayer_Health::LoseHeart() {
    // Hearts already due are granted first: otherwise a stale loss time would make the new one
    // due at once too, and the heart would cost nothing.
    UpdateRefill();
    if (count <= 0) return false;
    --count;
    const std::int64_t now = KES::WallClockSeconds();
    lossTimes.push_back(lossTimes.empty() ? now : std::max(lossTimes.back() + period, now));
    UpdateRefill();
    return true;
}

bool gsPlayer_Health::AddHeart() {
    if (count >= GetMaximum()) return false;
    ++count;
    if (!lossTimes.empty()) lossTimes.pop_front();
    UpdateRefill();
    return true;
}

void gsPlayer_Health::UpdateRefill() {
    for (;;) {
        if (count >= GetMaximum()) {
            refillRunning = false;
            countdown = 0.0;
            return;
        }
        if (lossTimes.empty()) return;
        const std::int64_t now = KES::WallClockSeconds();
        // A clock set back leaves loss times in the future; they move with it so that no heart
        // waits longer than one period.
        if (lossTimes.front() > now) {
            const std::int64_t shift = lossTimes.front() - now;
            for (std::int64_t& time : lossTimes) time -= shift;
        }
        const std::int64_t elapsed = now - lossTimes.front();
        if (elapsed >= period) {
            ++count;
            lossTimes.pop_front();
            continue;
        }
        refillRunning = true;
        countdown = static_cast<double>(period - elapsed);
        return;
    }
}

void gsPlayer_Health::LoadXml(const pugi::xml_node& node) {
    refillRunning = KES::ParseXmlBool(node.attribute("increment").as_string());
    count = node.attribute("count").as_int();
    countdown = node.attribute("countdown").as_double();
    period = static_cast<std::int64_t>(node.attribute("time_refill_heart").as_double());
    lossTimes.clear();
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        lossTimes.push_back(child.attribute("value").as_llong());
    }
}

void gsPlayer_Health::SaveXml(pugi::xml_node node) const {
    char text[32];
    node.append_attribute("increment") = refillRunning ? "true" : "false";
    node.append_attribute("count") = count;
    std::snprintf(text, sizeof text, "%g", countdown);
    node.append_attribute("countdown") = text;
    // 64-bit decimal: times after 2038 must survive.
    node.append_attribute("time_refill_heart") = std::to_string(period).c_str();
    for (const std::int64_t time : lossTimes) {
        node.append_child("lost_name").append_attribute("value") = std::to_string(time).c_str();
    }
}

// ---------------------------------------------------------------------------------------------------

gcPlayer::gcPlayer() : health(this) {
    for (const char* key :
         {"money", "money_max", "hint_use", "without_hint_in_row", "without_hint_in_row_max",
          "without_error_in_row", "without_error_in_row_max", "fail_level_in_row", "fail_level_in_row_max"}) {
        statistics.SetInt(key, 0);
    }
    statistics.SetFloat("level_time_min", 9999.0f);
}

gcPlayer::gcPlayer(const gcPlayer& other)
    : KCPlayer(other), statistics(other.statistics), health(other.health) {
    health.SetOwner(this);
}

gcPlayer& gcPlayer::operator=(const gcPlayer& other) {
    KCPlayer::operator=(other);
    statistics = other.statistics;
    health = other.health;
    return *this;
}

void gcPlayer::LoadXml(const pugi::xml_node& node) {
    KCPlayer::LoadXml(node);
    if (const pugi::xml_node element = node.child("health")) health.LoadXml(element);
    statistics.LoadXml(node.child("statistic"));
    health.UpdateRefill();
}

void gcPlayer::SaveXml(pugi::xml_node node) const {
    KCPlayer::SaveXml(node);
    health.SaveXml(node.append_child("health"));
    statistics.SaveXml(node.append_child("statistic"));
}

void gcPlayer::AddStatistic(const std::string& statistic, int n) {
    if (!statistics.Has(statistic)) return;
    const int value = statistics.GetConst(statistic).GetInt() + n;
    statistics.SetInt(statistic, value);
    const std::string maximum = statistic + "_max";
    if (statistics.Has(maximum) && value > statistics.GetConst(maximum).GetInt()) {
        statistics.SetInt(maximum, value);
    }
}

void gcPlayer::ResetStatistic(const std::string& statistic) {
    if (!statistics.Has(statistic)) return;
    statistics.SetInt(statistic, 0);
    const std::string maximum = statistic + "_max";
    if (statistics.Has(maximum) && statistics.GetConst(maximum).GetInt() < 0) statistics.SetInt(maximum, 0);
}

void gcPlayer::UpdateHearts() {
    if (!health.refillRunning) return;
    health.countdown -= KES::g_DeltaTime;
    if (health.countdown > 0.0) return;
    if (health.count < health.GetMaximum()) {
        ++health.count;
        if (!health.lossTimes.empty()) health.lossTimes.pop_front();
        health.UpdateRefill();
    }
}

void gcPlayer::TakeDefaultsFrom(const gcPlayer& profileTemplate) {
    soundVolume = profileTemplate.soundVolume;
    musicVolume = profileTemplate.musicVolume;
    // The template's hearts without its refill state: a past loss time would be granted to a
    // profile that never lost it.
    health.count = profileTemplate.health.count;
    health.period = profileTemplate.health.period;
    health.refillRunning = false;
    health.countdown = 0.0;
    health.lossTimes.clear();
}
