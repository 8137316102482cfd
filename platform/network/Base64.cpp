/*
 * Encodes bytes to padded Base64 and decodes them back. Decoding rejects any text that is not in
 * canonical form, so each byte string has exactly one accepted encoding. Both directions work in
 * groups of three bytes to four characters, through the alphabet and a 256-entry reverse table
 * built at compile time.
 */
#include "platform/network/Base64.h"

#include <array>
#include <cstdint>

namespace platform::Base64 {

namespace {

constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Every byte not in the alphabet, '=' included, maps to -1, which decode() treats as a foreign
// character.
constexpr std::array<std::int8_t, 256> reverseAlphabet() {
    std::array<std::int8_t, 256> table{};
    for (auto& entry : table) entry = -1;
    for (std::size_t i = 0; i < alphabet.size(); ++i) table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
    return table;
}

constexpr auto reverse = reverseAlphabet();

} // namespace

std::string encode(std::string_view bytes) {
    std::string out;
    // This is the exact output size: each started group of three bytes takes four characters, so 4
    // bytes give 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t n = (std::uint32_t(static_cast<unsigned char>(bytes[i])) << 16) |
                                (std::uint32_t(static_cast<unsigned char>(bytes[i + 1])) << 8) |
                                std::uint32_t(static_cast<unsigned char>(bytes[i + 2]));
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        out += alphabet[(n >> 6) & 63];
        out += alphabet[n & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest == 0) return out;
    // A tail of one or two bytes is zero-filled to a full group. The single byte 'M' gives T and
    // Q, then two '='. Two bytes give three characters and one '='.
    std::uint32_t n = std::uint32_t(static_cast<unsigned char>(bytes[i])) << 16;
    if (rest == 2) n |= std::uint32_t(static_cast<unsigned char>(bytes[i + 1])) << 8;
    out += alphabet[(n >> 18) & 63];
    out += alphabet[(n >> 12) & 63];
    out += rest == 2 ? alphabet[(n >> 6) & 63] : '=';
    out += '=';
    return out;
}

std::optional<std::string> decode(std::string_view text) {
    // Text whose length is not a multiple of four is refused outright.
    if (text.size() % 4 != 0) return std::nullopt;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        std::size_t padding = 0;
        // Padding is counted only in the last group. A '=' anywhere else looks up -1 and fails,
        // and so does a '=' in third place without one in fourth.
        if (last) padding = (text[i + 3] == '=') + (text[i + 3] == '=' && text[i + 2] == '=');
        std::uint32_t n = 0;
        for (std::size_t j = 0; j < 4; ++j) {
            // Padded places shift in zeros, so the decoded bytes stay aligned within the 24 bits
            // of n.
            if (j >= 4 - padding) {
                n <<= 6;
                continue;
            }
            const auto value = reverse[static_cast<unsigned char>(text[i + j])];
            if (value < 0) return std::nullopt;
            n = (n << 6) | std::uint32_t(value);
        }
        // Canonical form only: the bits under the padding are zero.
        if ((padding == 1 && (n & 0xFF) != 0) || (padding == 2 && (n & 0xFFFF) != 0)) return std::nullopt;
        out += static_cast<char>((n >> 16) & 0xFF);
        // One '=' drops the third byte; two drop the second byte as well.
        if (padding < 2) out += static_cast<char>((n >> 8) & 0xFF);
        if (padding < 1) out += static_cast<char>(n & 0xFF);
    }
    return out;
}

} // namespace platform::Base64
