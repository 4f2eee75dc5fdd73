# Joins the SQL files in the given order; every file must end with its own GO line.
file(WRITE ${OUTPUT} "")
foreach(f IN LISTS INPUTS)
  file(READ ${f} text)
  file(APPEND ${OUTPUT} "${text}\n")
endforeach()
