var total = 0;
for (var i = 0; i < 10; i++) {
    if (i % 2 == 0 && i != 4) continue;
    total += i << 1;
}
for (var key in _root) trace(key);
do { total--; } while (total > 3);
switch (total) { case 1: trace("one"); break; default: trace(typeof total); }
while (false) break;
