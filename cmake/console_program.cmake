# How a console program of this project is linked for Windows: wmain as the
# entry and no runtime DLL to ship beside it. regdel.exe and the benchmark's
# programs share it, so that they are built alike.
function(regdel_console_program target)
  if(MSVC)
    # The static runtime; and no manifest from the linker, since regdel.rc
    # embeds the program's own and a second one would clash with it.
    set_property(TARGET ${target} PROPERTY MSVC_RUNTIME_LIBRARY "MultiThreaded$<$<CONFIG:Debug>:Debug>")
    target_link_options(${target} PRIVATE /ENTRY:wmainCRTStartup /MANIFEST:NO)
  elseif(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(${target} PRIVATE -municode)
    target_link_options(${target} PRIVATE -municode -static -static-libgcc -static-libstdc++)
  endif()
endfunction()

# How the Windows suites' own programs (test runners, measuring programs)
# are linked: statically, so that Wine runs them with nothing beside them,
# against the registry's libraries, with the project root on their include
# path.
function(regdel_wine_program target)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE advapi32 ntdll)
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_link_options(${target} PRIVATE -static)
  endif()
endfunction()
