#pragma once
// The next manoeuvre on the driving panel, as a navigator gives it: a glyph ("↰") with the metres
// to it, counting down, and what to do ("TURN LEFT", "ROUNDABOUT: 2ND EXIT", "ARRIVE ON THE
// LEFT"); when a second one follows closely, a small "THEN ↱" under it. A chime sounds when a
// manoeuvre is first announced (8 s of driving before it at the speed driven, and never less
// than 120 m) and again about 30 m before it. Driving only: on foot the arrow and minimap guide.
#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/SceneNode.h"
#include "engine/ui/UiText.h"
#include "game/world/TurnAdvisor.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace rv::game {

class TurnPanel : public Behaviour {
public:
    static Ref<TurnPanel> instance;

    Ref<SceneNode> panel;          ///< hidden while there is nothing to announce
    Ref<UiText> glyphText;         ///< "↰"
    Ref<UiText> distanceText;      ///< "120 m"
    Ref<UiText> captionText;       ///< "TURN LEFT"
    Ref<SceneNode> thenPanel;      ///< the manoeuvre after the next, when it follows closely
    Ref<UiText> thenText;          ///< "THEN ↱"
    Ref<AudioSource> chimeSource;  ///< 2D source the chimes play on (through the mixer)
    std::string chimeClip = "turnChime";
    float announceSeconds = 8;   ///< a manoeuvre is announced this long before it at the speed driven
    float announceMetres = 120;  ///< and never later than this many metres before it
    float nearMetres = 30;       ///< the second chime
    float refreshSeconds = 0.1f;

    /// Metres before a manoeuvre at which it is announced, at `speedKmh`.
    float announceDistance(float speedKmh) const;
    /// The manoeuvre shown, and the one after it when shown; nothing while the panel is hidden.
    const std::optional<Manoeuvre>& next() const { return next_; }
    const std::optional<Manoeuvre>& then() const { return then_; }
    /// The metres as the panel shows them (rounded as the label is).
    int shownMetres() const { return shownMetres_; }
    int thenMetres() const { return thenMetres_; }
    /// Manoeuvres rung in since the level started, and the chimes heard of them (none with the
    /// sound option off).
    int chimes() const { return chimes_; }
    int chimesPlayed() const { return played_; }
    /// Where along the way the guidance arrow is to point: towards the next manoeuvre.
    std::optional<Vec3> aim() const { return aim_; }
    /// The manoeuvres ahead from the last refresh, in order.
    const std::vector<Manoeuvre>& ahead() const { return ahead_; }
    /// The way they were found along (from the vehicle on).
    const std::vector<Vec3>& way() const { return way_; }
    /// The rounded figure a label shows for `metres` (as "120 m" or "1.2 km" reads).
    static int rounded(float metres);

    void awake() override;
    void onDestroy() override;
    void update() override;

private:
    void refresh();
    void announce(const Manoeuvre& m, float speedKmh);
    void chime();
    void show();

    std::optional<Manoeuvre> next_, then_;
    std::optional<Vec3> aim_;
    std::vector<Manoeuvre> ahead_;
    std::vector<Vec3> way_;
    int shownMetres_ = 0, thenMetres_ = 0, chimes_ = 0, played_ = 0;
    float sinceRefresh_ = 1e9f;
    std::set<std::string> announced_, near_;
};

}  // namespace rv::game
