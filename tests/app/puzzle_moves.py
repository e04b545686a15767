#!/usr/bin/env python3
"""The clicks that solve the garden's sliding puzzle from the tiles its log gives ("1 2 3 _ 5 6 4 7 8": tile or gap
per cell, row by row), fewest first: puzzle_moves.py "TILES" [N] prints the cells (0 to 8) to click, the first N of
them when N is given."""
import sys
from collections import deque


def solve(start):
    goal = tuple("12345678_")
    seen = {start: None}
    queue = deque([start])
    while queue:
        state = queue.popleft()
        if state == goal:
            break
        gap = state.index("_")
        row, column = divmod(gap, 3)
        for r, c in ((row - 1, column), (row + 1, column), (row, column - 1), (row, column + 1)):
            if 0 <= r < 3 and 0 <= c < 3:
                cell = 3 * r + c
                nxt = list(state)
                nxt[gap], nxt[cell] = nxt[cell], "_"
                nxt = tuple(nxt)
                if nxt not in seen:
                    seen[nxt] = (state, cell)
                    queue.append(nxt)
    moves, state = [], goal
    while seen[state] is not None:
        state, cell = seen[state]
        moves.append(cell)
    return moves[::-1]


def main():
    moves = solve(tuple(sys.argv[1].split()))
    if len(sys.argv) > 2:
        moves = moves[:int(sys.argv[2])]
    print(" ".join(map(str, moves)))


if __name__ == "__main__":
    main()
