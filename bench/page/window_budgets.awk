# The window's budgets, each a ratio of two subjects' medians in the same run:
# the demo against an empty page in the same window, 30 years against the
# demo, 60 years against 30. A budget whose subjects were not both measured is
# left out.

function budget(what, subject, base, key, limit,   a, b, ratio) {
  a = figure(subject, key)
  b = figure(base, key)
  if (a == "" || b == "") return
  ratio = b > 0 ? a / b : (a > 0 ? 999 : 1)
  printf "| %s | %s / %s | %.2fx | <= %.2fx | %s |\n", what, a, b, ratio, limit,
    ratio <= limit ? "met" : "not met"
}

END {
  print "| budget | medians (ms, MiB) | ratio | budget | |"
  print "|---|---|---|---|---|"
  launch = "launch to first screen"
  memory = "memory: all processes, peak"
  budget("demo launch / empty page's", "demo", "empty", launch, 1.25)
  budget("launch, 30 y / demo", "30y", "demo", launch, 1.1)
  budget("Structure, 30 y / demo", "30y", "demo", "tab Structure", 1.3)
  budget("Performance, 30 y / demo", "30y", "demo", "tab Performance", 1.3)
  budget("Structure again, 30 y / demo", "30y", "demo", "tab Structure again", 1.1)
  budget("Performance again, 30 y / demo", "30y", "demo", "tab Performance again", 1.1)
  n = split("Decisions Categories Yields Cash-like Portfolio", others, " ")
  for (i = 1; i <= n; i++) budget(others[i] ", 30 y / demo", "30y", "demo", "tab " others[i], 1.1)
  budget("memory, 30 y / demo", "30y", "demo", memory, 1.1)
  n = split("Structure|Performance|Decisions|Categories|Yields|Cash-like|Portfolio|Structure again|Performance again", tabs, "|")
  budget("launch, 60 y / 30 y", "60y", "30y", launch, 1.3)
  for (i = 1; i <= n; i++) budget(tabs[i] ", 60 y / 30 y", "60y", "30y", "tab " tabs[i], 1.3)
  budget("memory, 60 y / 30 y", "60y", "30y", memory, 1.3)
}
