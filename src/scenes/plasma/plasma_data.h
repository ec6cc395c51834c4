#pragma once
// Stored tables of the twin plasma scene.
#include <array>
#include <cstdint>

namespace orb {

// Fold tables: a plasma value's low eight bits folded into a colour ramp
// that goes up and back down, so neighbouring values never jump in colour.
// A gives entries 1..127 (magenta), B entries 128..254 (green); neither ever
// yields 0 or 255, which stay black.
using FoldTable = std::array<std::uint8_t, 256>;
extern const FoldTable FoldTableA;
extern const FoldTable FoldTableB;

// The two ramps, 127 entries of three 6-bit components each: A for DAC
// entries 1..127, B for 128..254.
inline constexpr int kPlasmaRampEntries = 127;
using PlasmaRamp = std::array<std::uint8_t, kPlasmaRampEntries * 3>;
extern const PlasmaRamp PlasmaPaletteA;
extern const PlasmaRamp PlasmaPaletteB;

// One plasma: four column terms (k = 0..3) and four row terms (k = 4..7),
// each a sine whose phase drifts with a speed that itself swings. Angles are
// sine-table angles, 4096 a turn.
struct PlasmaLayer {
  std::array<std::int16_t, 8> base_angle_start;
  std::array<std::int16_t, 8> swing_angle_start;
  std::array<std::int16_t, 8> swing_speed;      // per tick
  std::array<std::int16_t, 8> swing_amplitude;  // base angle change per tick at most
  std::array<std::int16_t, 8> step;             // per column (k < 4) or row (k >= 4)
  std::array<std::int16_t, 8> weight;
  const FoldTable* fold_table;
};
extern const PlasmaLayer PlasmaLayerA;
extern const PlasmaLayer PlasmaLayerB;

}  // namespace orb
