// The fixed values of the data protection scheme, the same in every program of the system:
//  - kBuiltInDataKey: the 8-character DES key of enciphered texts (CHIP.SYS, *.dev); it is also
//    the default of the [Protect] DataKey setting of Bin/QXTOOLS.INI;
//  - kSealSeed: the 32-bit start value of the archive key-byte derivation;
//  - kSealWord: the four letters of the seal at the end of mcu.packet.
// Changing any of them makes every installed enciphered file and sealed archive unreadable.
#pragma once

#include <cstdint>
#include <string_view>

namespace qx {

inline constexpr std::string_view kBuiltInDataKey = "Qx#7mK2p";
inline constexpr uint32_t kSealSeed = 0x5A3C96E1u;
inline constexpr std::string_view kSealWord = "QXPK";

static_assert(kBuiltInDataKey.size() == 8, "the data key is eight characters");
static_assert(kSealWord.size() == 4, "the seal word is four letters");

}  // namespace qx
