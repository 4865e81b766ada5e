// ARM EABI integer division calls these on a division by zero. The toolchain's
// versions raise a signal through the C library; the plug-in must import
// nothing but memory and string routines, so it answers 0 instead. (No
// division in the plug-in has a zero divisor; this only keeps the import out.)
#if defined(__arm__)
extern "C" {
__attribute__((visibility("hidden"))) int __aeabi_idiv0(int) { return 0; }
__attribute__((visibility("hidden"))) long long __aeabi_ldiv0(long long) { return 0; }
}
#endif
