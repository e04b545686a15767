#!/usr/bin/env python3
"""Writes the sample game's particle image (samples/demo/gfx/particle_spark.png): a soft white dot that the effects
tint, made with the PNG writer of gen-demo-clip-art.py."""
import importlib.util
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
spec = importlib.util.spec_from_file_location("clip_art", os.path.join(HERE, "gen-demo-clip-art.py"))
clip_art = importlib.util.module_from_spec(spec)
spec.loader.exec_module(clip_art)


def spark(x, y):
    d = math.hypot(x - 7.5, y - 7.5) / 8
    a = max(0.0, 1 - d) ** 1.5
    return (255, 255, 255, int(255 * a))


if __name__ == "__main__":
    os.makedirs(clip_art.OUT, exist_ok=True)
    clip_art.write_png(os.path.join(clip_art.OUT, "particle_spark.png"), 16, 16, spark)
