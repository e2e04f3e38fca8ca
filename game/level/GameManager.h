#pragma once
// The level controller: reads the menus' hand-off, works out the money owned after a finish,
// counts the start, and turns a finish, shortcut or crash into the right menu and stored values.
#include "engine/core/Behaviour.h"

namespace rv::game {

class GameManager : public rv::Behaviour {
public:
    static rv::Ref<GameManager> instance;

    int mainMoney = 0;        ///< money to store at a finish: stored + level reward + cargo bonus
    int transportMoney = 0;   ///< cargo bonus; stays 0 in the transport level
    int levelMoney = 0;
    int levelID = 0;
    int finishedLevelID = 0;  ///< as read at creation
    bool checkPoint1 = false;
    bool finish = false;      ///< the run has ended (finish, shortcut or crash)
    int playCounter = 0;

    void awake() override;

    void setCheckpoint1();
    void Finish();
    void Crash();
    void saveRewardMoney();
    void setFinishToFalse();
};

} // namespace rv::game
