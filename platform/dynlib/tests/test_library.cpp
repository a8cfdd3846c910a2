// Entry points the dynamic-library tests look up by name.

extern "C" {

__attribute__((visibility("default"))) int dynlib_test_add(int a, int b) { return a + b; }

__attribute__((visibility("default"))) const char* dynlib_test_name() { return "Dynlib_Test"; }
}
