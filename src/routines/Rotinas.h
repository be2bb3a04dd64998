#pragma once

// Registers every routine class built so far with the run driver.
void RegistraRotinas();
