#pragma once
// What names the files that belong to one medium (quick saves, save slots):
// a short hash of the medium's content after its base name cut to a small
// set of characters, such as "Jeu_de_l_oie-3f09a1c2". Nothing of it comes
// from a path: a snapshot can carry any name for its medium, and a name is
// only ever shown, never followed.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// The longest part of the base name that is kept.
constexpr std::size_t medium_identity_name_size = 24;

// base_name's letters, digits, '-' and '_' (every other run of bytes becomes
// one '_', leading and trailing ones dropped, at most
// medium_identity_name_size of them; "medium" when none is left), '-', then
// 8 lower-case hexadecimal digits of a hash of content. Two files of the same
// content share an identity whatever their names; two contents never share
// one in practice.
std::string medium_identity(std::string_view base_name, std::span<const std::uint8_t> content);

// The identity of the medium in use: the cartridge when one is loaded, else
// the tape when one is in, else "mo6box".
std::string inserted_medium_identity();
