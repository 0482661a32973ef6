/* A small outside library for the tests and benchmarks of library calls. Each function's result
   shows which argument arrived where, so a swapped or mistyped argument changes it. */
#include <stddef.h>
#include <stdio.h>
#include <string.h>

static char text[512];

double fixture_none(void) { return 42.0; }

double fixture_add4(double a, double b, double c, double d) { return a + b + c + d; }

double fixture_length_plus(const char* s, double x) { return (double)strlen(s) + x; }

/* Every argument in its place: "1.5|ab|2|cd" and the like. */
const char* fixture_join4(double a, const char* s, const char* t, double b) {
  snprintf(text, sizeof text, "%g|%s|%s|%g", a, s, t, b);
  return text;
}

double fixture_mix4(const char* s, double a, const char* t, double b) {
  return 1000.0 * (double)strlen(s) + 100.0 * a + 10.0 * (double)strlen(t) + b;
}

const char* fixture_echo(const char* s) { return s; }

const char* fixture_null(void) { return NULL; }

/* The sum of argument i times i: any argument out of place changes it. */
double fixture_weigh16(double a1, double a2, double a3, double a4, double a5, double a6, double a7,
                       double a8, double a9, double a10, double a11, double a12, double a13,
                       double a14, double a15, double a16) {
  return a1 + 2 * a2 + 3 * a3 + 4 * a4 + 5 * a5 + 6 * a6 + 7 * a7 + 8 * a8 + 9 * a9 + 10 * a10 +
         11 * a11 + 12 * a12 + 13 * a13 + 14 * a14 + 15 * a15 + 16 * a16;
}
