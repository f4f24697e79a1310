# A CSV file of ROWS rows by 3 columns for bench_sort_peers.sh: random numbers
# (eighths, which print the same in every program), random lower-case words of 8
# letters, or a mix of the two, from a fixed seed.
# Usage: python3 sort_peer_sheet.py ROWS numbers|labels|mixed OUT.csv
import random, sys
rows, kind, out = int(sys.argv[1]), sys.argv[2], sys.argv[3]
r = random.Random(42)
def word(): return ''.join(r.choice('abcdefghijklmnopqrstuvwxyz') for _ in range(8))
with open(out, 'w') as f:
    for i in range(rows):
        cells = []
        for c in range(3):
            k = kind if kind != 'mixed' else r.choice(['numbers', 'labels'])
            cells.append(str(r.randrange(1000000) / 8) if k == 'numbers' else word())
        f.write(','.join(cells) + '\n')
