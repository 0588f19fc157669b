# Code generation for the Windows builds: the 32-bit exe has a size budget
# (scripts/check-exe.sh), and the 64-bit build that the end-to-end tests run
# is made the same way.
include(CheckIPOSupported)
check_ipo_supported(RESULT ipo_supported OUTPUT ipo_output LANGUAGES CXX)
if(ipo_supported)
  # Whole-program optimisation inlines and drops what the exe never calls.
  set(CMAKE_INTERPROCEDURAL_OPTIMIZATION ON)
else()
  message(WARNING "no link-time optimisation: ${ipo_output}")
endif()

# Nothing uses dynamic_cast or typeid; thrown types keep their type info.
add_compile_options(-fno-rtti -ffunction-sections -fdata-sections)
# One partition: GCC 12's link-time optimisation, split into several,
# crashed in its dead-store pass on a symbol of another partition (an
# internal compiler error in binds_to_current_def_p), linking the exe and
# the tests. The program is small enough to optimise whole.
add_link_options(-flto-partition=one)
add_link_options(-Wl,--gc-sections)

# libstdc++'s default terminate handler prints the exception's demangled name
# to stderr, which a GUI program does not have, and links the demangler and a
# printf with floating point (about 75 KB). Resolve it to abort() instead, as
# a libstdc++ configured with --disable-libstdcxx-verbose does.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(c_prefix _)  # 32-bit Windows decorates C names with an underscore
endif()
add_link_options(-Wl,--defsym=${c_prefix}_ZN9__gnu_cxx27__verbose_terminate_handlerEv=${c_prefix}abort)

# The same sources give the same exe, byte for byte, wherever and whenever
# they are built, so that anyone can check a published exe against them: no
# link time in the PE header, and no build paths in what the compiler emits
# (LTO compiles again at link time, hence the link options too).
set(prefix_maps -ffile-prefix-map=${CMAKE_SOURCE_DIR}/=  -ffile-prefix-map=${CMAKE_BINARY_DIR}/=)
add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:${prefix_maps}>")
add_link_options(${prefix_maps} -Wl,--no-insert-timestamp)

# The oldest Windows the 32-bit exe promises to run on is XP (NT 5.1); the
# 64-bit build's is XP x64 (NT 5.2). scripts/check-exe.sh holds the header
# and the imports to this.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(nt_version 5 1)
else()
  set(nt_version 5 2)
endif()
list(GET nt_version 0 nt_major)
list(GET nt_version 1 nt_minor)
add_link_options(-Wl,--major-os-version,${nt_major},--minor-os-version,${nt_minor}
                 -Wl,--major-subsystem-version,${nt_major},--minor-subsystem-version,${nt_minor})
