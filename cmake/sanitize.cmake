# ORB_SANITIZE: every target is built with AddressSanitizer and
# UndefinedBehaviorSanitizer. float-cast-overflow is asked for by name
# because GCC's "undefined" group leaves it out, and no finding is merely
# reported: the first one ends the program with a failure, so a test or a
# whole show that trips one fails.
option(ORB_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(ORB_SANITIZE)
  set(orb_sanitize_flags
    -fsanitize=address,undefined,float-cast-overflow
    -fno-sanitize-recover=all)
  add_compile_options(${orb_sanitize_flags} -fno-omit-frame-pointer)
  add_link_options(${orb_sanitize_flags})
endif()
