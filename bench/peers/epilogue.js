// Appended to every program on both sides: times run() alone, then prints its result and the
// elapsed milliseconds (the harness compares everything but the last line).
var started = getTimer();
var result = run();
var elapsed = getTimer() - started;
trace(result);
trace("elapsed " + elapsed);
