#include "game/components.h"

#include <algorithm>
#include <cstdint>

namespace game {

bool CollisionComponent::collides(vec2 offset, const mat2& transform, const CollisionComponent& other,
                                  vec2 otherOffset, const mat2& otherTransform) const {
    for (const auto& a : circles) {
        if (!a.used())
            continue;
        const vec2 pa = a.placed(transform, offset);
        for (const auto& b : other.circles) {
            if (!b.used())
                continue;
            if ((a.mask & other.type) == 0 && (b.mask & type) == 0)
                continue;
            const vec2 pb = b.placed(otherTransform, otherOffset);
            // The squared distance in extended precision, the squared radius
            // sum in single precision; touching counts, NaN never hits.
            const long double dx = static_cast<long double>(pa.x) - pb.x;
            const long double dy = static_cast<long double>(pa.y) - pb.y;
            const float reach = a.radius + b.radius;
            if (dx * dx + dy * dy <= reach * reach)
                return true;
        }
    }
    return false;
}

void HealthComponent::gotHit(WorldEntity& entity, std::int32_t dmg, bool callback) {
    if (onDamage && callback) {
        if (dmg > 0)
            remainingInvulnerabilityTime = invulnerabilityTime;
        if (dmg < 0)
            remainingHealTime = invulnerabilityTime;
        onDamage(entity, dmg);
        return;
    }
    // Widened so that a heal cannot overflow; a negative dmg adds without a
    // cap at maxHp.
    const std::int64_t left = dmg > hp ? 0 : std::int64_t{hp} - dmg;
    hp = static_cast<std::int32_t>(std::min<std::int64_t>(left, INT32_MAX));
}

} // namespace game
