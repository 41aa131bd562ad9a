/*
 * Starts the application; run_app never returns, because the process ends inside it.
 */
#include "lib/run_app.h"

int main() { orbelune::run_app(); }
