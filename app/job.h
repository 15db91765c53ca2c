// The program's one job, apart from the start-up work that wmain does once:
// delete the fixed key tree and print the result line.
#pragma once

// Deletes HKEY_CURRENT_USER\Software\TestDir with everything below it,
// prints "RegDelnode() returns N" and returns the exit code, always 0.
int DeleteTargetAndReport();
