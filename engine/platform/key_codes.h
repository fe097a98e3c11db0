#pragma once
// Windows virtual-key codes, which widgets and the game test, from SDL's keys and mouse buttons.
#include <cstdint>

#include <SDL2/SDL_keyboard.h>

namespace KES {

constexpr std::uint32_t VK_LBUTTON = 1;
constexpr std::uint32_t VK_RBUTTON = 2;
constexpr std::uint32_t VK_MBUTTON = 4;
constexpr std::uint32_t VK_BACK = 8;
constexpr std::uint32_t VK_TAB = 9;
constexpr std::uint32_t VK_RETURN = 13;
constexpr std::uint32_t VK_SHIFT = 16;
constexpr std::uint32_t VK_CONTROL = 17;
constexpr std::uint32_t VK_MENU = 18;
constexpr std::uint32_t VK_CAPITAL = 20;
constexpr std::uint32_t VK_ESCAPE = 27;
constexpr std::uint32_t VK_SPACE = 32;
constexpr std::uint32_t VK_END = 35;
constexpr std::uint32_t VK_HOME = 36;
constexpr std::uint32_t VK_LEFT = 37;
constexpr std::uint32_t VK_UP = 38;
constexpr std::uint32_t VK_RIGHT = 39;
constexpr std::uint32_t VK_DOWN = 40;
constexpr std::uint32_t VK_INSERT = 45;
constexpr std::uint32_t VK_DELETE = 46;
constexpr std::uint32_t VK_F10 = 121;
// The key of characters typed without a key of their own (an input method, a remapped layout).
constexpr std::uint32_t VK_PACKET = 231;

// The virtual-key code of a key, 0 for a key the game has no code for. Letters and digits follow
// the layout (the key that types "a" is 65); on layouts without Latin letters they follow the key's
// position, as Windows does.
std::uint32_t VirtualKeyFromSdl(SDL_Keycode key, SDL_Scancode scancode);

// 1, 2 or 4 for SDL's left, right and middle button; 0 for the others.
std::uint32_t VirtualKeyFromMouseButton(std::uint8_t button);

}  // namespace KES
