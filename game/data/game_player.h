#pragma once
// The profile the game stores: a KCPlayer with the statistics that the level rules and trophies
// use and the hearts record. Hearts come back one by one after a refill period measured on the wall
// clock, so they also come back while the game is closed.
#include <cstdint>
#include <deque>
#include <string>

#include "game/data/player.h"

namespace KES {

// Whole seconds since 1 January 1970, UTC. Tests install their own source; null restores the real
// clock.
using WallClockSource = std::int64_t (*)();
std::int64_t WallClockSeconds();
void SetWallClockSource(WallClockSource source);

}  // namespace KES

class gcPlayer;

struct gsPlayer_Health {
    bool refillRunning = false;  // the "increment" attribute
    int count = 0;
    std::int64_t period = 0;  // refill time of one heart, seconds
    double countdown = 0.0;   // seconds until the next heart
    // One entry per missing heart: the wall-clock time from which its refill period runs, oldest
    // first.
    std::deque<std::int64_t> lossTimes;

    explicit gsPlayer_Health(const KCPlayer* owner = nullptr) : m_owner(owner) {}
    // Copies take the values; the owner stays that of the record written to (none for a new one).
    gsPlayer_Health(const gsPlayer_Health& other);
    gsPlayer_Health& operator=(const gsPlayer_Health& other);

    void SetOwner(const KCPlayer* owner) { m_owner = owner; }
    // The owner's "life" item count.
    int GetMaximum() const;

    // False at 0 hearts.
    bool LoseHeart();
    // False at the maximum.
    bool AddHeart();
    // The maximum was raised from previousMaximum: the new slots come with their hearts, so that a
    // full record stays full and each missing heart keeps the loss time it had.
    void FillNewSlots(int previousMaximum);
    // Grants the hearts whose period has run out on the wall clock and sets the countdown for the
    // next one.
    void UpdateRefill();

    void LoadXml(const pugi::xml_node& node);
    void SaveXml(pugi::xml_node node) const;

private:
    const KCPlayer* m_owner;
};

class gcPlayer : public KCPlayer {
public:
    gcPlayer();
    gcPlayer(const gcPlayer& other);
    gcPlayer& operator=(const gcPlayer& other);

    // Refill periods read from a file are held to 1..this (beyond it the value is taken as damaged);
    // loss times to 0..kLatestLossTime.
    static constexpr std::int64_t kLongestRefillPeriod = 10'000'000'000;
    static constexpr std::int64_t kLatestLossTime = std::int64_t{1} << 40;

    // Hearts that came due while the game was closed are granted here. Values the file cannot
    // mean are held to sound ones: a period out of range keeps the one this profile held (the
    // template's), negative counts read as 0, each missing heart gets exactly one loss time, and a
    // best time that is not positive reads as none.
    void LoadXml(const pugi::xml_node& node) override;
    void SaveXml(pugi::xml_node node) const override;

    // value += n, stopping at the ends of the int range; "<name>_max" follows when the map holds
    // it. Unknown names change nothing.
    void AddStatistic(const std::string& statistic, int n);
    // value := 0; "<name>_max" keeps the larger of itself and 0.
    void ResetStatistic(const std::string& statistic);

    // Once per frame for the current player: runs the countdown by the frame time.
    void UpdateHearts();

    // The options and hearts that a profile read from the players file starts from, so that a
    // profile without volumes or a "health" element gets the template's.
    void TakeDefaultsFrom(const gcPlayer& profileTemplate);

    KCPropertyMap statistics;
    gsPlayer_Health health;

private:
    void HoldToSoundValues(std::int64_t defaultPeriod);
};
