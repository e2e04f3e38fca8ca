// Placeholder translation unit so the game library exists before its scripts do.
namespace rv::game {
const char* gameName() { return "Road Vane 3D"; }
} // namespace rv::game
