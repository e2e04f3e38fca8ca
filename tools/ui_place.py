#!/usr/bin/env python3
"""Prints where a UI node of a scene file sits in a window, in pixels from the top left:
    ui_place.py SCENE_FILE /Canvas/Child/Node [WIDTH HEIGHT]   (default 1280 720)
The canvases' 1280x720 layout is scaled uniformly to the window and centred, as the game draws
it; the node's place is its anchor on its parent's rectangle plus its offset."""
import json
import sys


def main():
    scene, path = sys.argv[1], sys.argv[2].strip("/").split("/")
    width, height = (int(sys.argv[3]), int(sys.argv[4])) if len(sys.argv) > 4 else (1280, 720)
    nodes, x, y, w, h = json.load(open(scene))["nodes"], 0.0, 0.0, 1280.0, 720.0
    for name in path:
        node = next((n for n in nodes if n.get("name") == name), None)
        if node is None:
            sys.exit(f"ui_place.py: no node {name} in {scene}")
        rect = next((c for c in node.get("components", []) if c["type"] == "UiRect"), None)
        if rect:
            pos = node.get("position", [0, 0, 0])
            x, y = x + rect["anchor"][0] * w + pos[0], y + rect["anchor"][1] * h + pos[1]
            sw, sh = rect["size"][0], rect["size"][1]
            # A size of -1 stretches over the parent; the node's own origin is then its corner.
            if sw < 0 or sh < 0:
                x, y = x - rect["anchor"][0] * w, y - rect["anchor"][1] * h
            else:
                w, h = sw, sh
                x, y = x - w / 2, y - h / 2
        nodes = node.get("children", [])
    scale = min(width / 1280, height / 720)
    cx, cy = x + w / 2, y + h / 2
    print(round((width - 1280 * scale) / 2 + cx * scale), round((height - 720 * scale) / 2 + (720 - cy) * scale))


main()
