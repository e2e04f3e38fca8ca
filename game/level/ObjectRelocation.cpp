/*
 * Lays out the level by copying transforms from marker nodes onto the objects that are played
 * with. It all happens once, in awake: the section number comes from the preferences, the row with
 * that number is looked up in a table, and its five markers are applied in turn. The number
 * therefore has to be stored before this object wakes, and a later change has no effect on the
 * scene. Objects and markers come in through the reflected fields.
 */
#include "game/level/ObjectRelocation.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/prefs/PrefStore.h"
#include "game/platform/PrefKeys.h"

namespace rv::game {

namespace {
using NodeRef = rv::Ref<rv::SceneNode>;

// The target comes first and the source second. If either is unset nothing happens, so an object
// without a marker stays where the scene has it.
void copyPosition(const NodeRef& to, const NodeRef& from) {
    if (to && from) to->setPosition(from->position());
}
// Separate from the position copy so that an object can be moved without being turned.
void copyRotation(const NodeRef& to, const NodeRef& from) {
    if (to && from) to->setRotation(from->rotation());
}
} // namespace

void ObjectRelocation::awake() {
    // Overwrites whatever the field held, so a section set through reflection before this point
    // does not count.
    mapSection = rv::engine().prefs().getInt(keys::MapSection);
    // A row points at this object's reference fields rather than at nodes. An unset marker is thus
    // still a valid pointer to an empty reference, and the copy helpers can test it after the
    // dereference.
    struct Markers {
        int section;
        const NodeRef *truck, *character, *checkpoint, *parkingPlace, *finishPlace;
    };
    // The two digits of the section are the two numbers in the marker names: section 32 uses
    // truckPosition3_2. The checkpoint is the exception, since both sections of a pair share one,
    // so 31 and 32 both take checkpoint1Position3_1. The table must stay a plain local: a static
    // one would keep pointing into the first instance's fields. The columns must keep the order of
    // Markers, because they share one type and a swap would still compile.
    const Markers table[] = {
        {11, &truckPosition1_1, &characterPosition1_1, &checkpoint1Position1_1, &parkingPosition1_1, &finishPosition1_1},
        {12, &truckPosition1_2, &characterPosition1_2, &checkpoint1Position1_1, &parkingPosition1_2, &finishPosition1_2},
        {21, &truckPosition2_1, &characterPosition2_1, &checkpoint1Position2_1, &parkingPosition2_1, &finishPosition2_1},
        {22, &truckPosition2_2, &characterPosition2_2, &checkpoint1Position2_1, &parkingPosition2_2, &finishPosition2_2},
        {31, &truckPosition3_1, &characterPosition3_1, &checkpoint1Position3_1, &parkingPosition3_1, &finishPosition3_1},
        {32, &truckPosition3_2, &characterPosition3_2, &checkpoint1Position3_1, &parkingPosition3_2, &finishPosition3_2},
        {41, &truckPosition4_1, &characterPosition4_1, &checkpoint1Position4_1, &parkingPosition4_1, &finishPosition4_1},
        {42, &truckPosition4_2, &characterPosition4_2, &checkpoint1Position4_1, &parkingPosition4_2, &finishPosition4_2},
    };
    // A section without a row, such as 13, runs through the whole loop and moves nothing.
    for (const Markers& m : table) {
        if (m.section != mapSection) continue;
        // Checkpoint and finish take only the position; their rotation stays as built.
        copyPosition(truckAndCargo, *m.truck);
        copyRotation(truckAndCargo, *m.truck);
        copyPosition(character, *m.character);
        copyRotation(character, *m.character);
        copyPosition(checkpoint1, *m.checkpoint);
        copyPosition(parking, *m.parkingPlace);
        copyRotation(parking, *m.parkingPlace);
        copyPosition(finish, *m.finishPlace);
        // Each section number appears in one row, so the search can end at the first match.
        return;
    }
}

// Reflection knows just the fields listed here, so a marker added for a new section needs an entry
// here as well as its place in the table.
RV_REFLECT(ObjectRelocation) {
    c.field("truckAndCargo", &ObjectRelocation::truckAndCargo);
    c.field("character", &ObjectRelocation::character);
    c.field("checkpoint1", &ObjectRelocation::checkpoint1);
    c.field("parking", &ObjectRelocation::parking);
    c.field("finish", &ObjectRelocation::finish);
    c.field("truckPosition1_1", &ObjectRelocation::truckPosition1_1);
    c.field("truckPosition1_2", &ObjectRelocation::truckPosition1_2);
    c.field("truckPosition2_1", &ObjectRelocation::truckPosition2_1);
    c.field("truckPosition2_2", &ObjectRelocation::truckPosition2_2);
    c.field("truckPosition3_1", &ObjectRelocation::truckPosition3_1);
    c.field("truckPosition3_2", &ObjectRelocation::truckPosition3_2);
    c.field("truckPosition4_1", &ObjectRelocation::truckPosition4_1);
    c.field("truckPosition4_2", &ObjectRelocation::truckPosition4_2);
    c.field("characterPosition1_1", &ObjectRelocation::characterPosition1_1);
    c.field("characterPosition1_2", &ObjectRelocation::characterPosition1_2);
    c.field("characterPosition2_1", &ObjectRelocation::characterPosition2_1);
    c.field("characterPosition2_2", &ObjectRelocation::characterPosition2_2);
    c.field("characterPosition3_1", &ObjectRelocation::characterPosition3_1);
    c.field("characterPosition3_2", &ObjectRelocation::characterPosition3_2);
    c.field("characterPosition4_1", &ObjectRelocation::characterPosition4_1);
    c.field("characterPosition4_2", &ObjectRelocation::characterPosition4_2);
    c.field("checkpoint1Position1_1", &ObjectRelocation::checkpoint1Position1_1);
    c.field("checkpoint1Position2_1", &ObjectRelocation::checkpoint1Position2_1);
    c.field("checkpoint1Position3_1", &ObjectRelocation::checkpoint1Position3_1);
    c.field("checkpoint1Position4_1", &ObjectRelocation::checkpoint1Position4_1);
    c.field("parkingPosition1_1", &ObjectRelocation::parkingPosition1_1);
    c.field("parkingPosition1_2", &ObjectRelocation::parkingPosition1_2);
    c.field("parkingPosition2_1", &ObjectRelocation::parkingPosition2_1);
    c.field("parkingPosition2_2", &ObjectRelocation::parkingPosition2_2);
    c.field("parkingPosition3_1", &ObjectRelocation::parkingPosition3_1);
    c.field("parkingPosition3_2", &ObjectRelocation::parkingPosition3_2);
    c.field("parkingPosition4_1", &ObjectRelocation::parkingPosition4_1);
    c.field("parkingPosition4_2", &ObjectRelocation::parkingPosition4_2);
    c.field("finishPosition1_1", &ObjectRelocation::finishPosition1_1);
    c.field("finishPosition1_2", &ObjectRelocation::finishPosition1_2);
    c.field("finishPosition2_1", &ObjectRelocation::finishPosition2_1);
    c.field("finishPosition2_2", &ObjectRelocation::finishPosition2_2);
    c.field("finishPosition3_1", &ObjectRelocation::finishPosition3_1);
    c.field("finishPosition3_2", &ObjectRelocation::finishPosition3_2);
    c.field("finishPosition4_1", &ObjectRelocation::finishPosition4_1);
    c.field("finishPosition4_2", &ObjectRelocation::finishPosition4_2);
    c.field("mapSection", &ObjectRelocation::mapSection);
}

} // namespace rv::game
