# How a console program of this project is linked for Windows: wmain as the
# entry and no runtime DLL to ship beside it. regdel.exe and the benchmark's
# programs share it, so that they are built alike.
function(regdel_console_program target)
  target_compile_options(${target} PRIVATE -municode)
  target_link_options(${target} PRIVATE -municode -static -static-libgcc -static-libstdc++)
endfunction()
