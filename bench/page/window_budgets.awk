# The window's budgets, each a ratio of two medians in the same run (the demo
# against an empty page in the same window, 30 years against the demo, 60
# against 30, a tab clicked right after the first screen against the same tab
# clicked once the page has settled), or of the slowest run of a figure
# against its median. A budget whose figures were not both measured is left out.

function verdict(what, a, b, limit,   ratio) {
  ratio = b > 0 ? a / b : (a > 0 ? 999 : 1)
  printf "| %s | %s / %s | %.2fx | <= %.2fx | %s |\n", what, a, b, ratio, limit,
    ratio <= limit ? "met" : "not met"
}

function budget(what, subject, base, key, limit,   a, b) {
  a = figure(subject, key)
  b = figure(base, key)
  if (a != "" && b != "") verdict(what, a, b, limit)
}

# The figure `key` of `subject` against the same subject's figure `base_key`.
function within(what, subject, key, base_key, limit,   a, b) {
  a = figure(subject, key)
  b = figure(subject, base_key)
  if (a != "" && b != "") verdict(what, a, b, limit)
}

function slowest(what, subject, key, limit) {
  if ((subject SUBSEP key) in values) verdict(what, largest(values[subject, key]), figure(subject, key), limit)
}

END {
  print "| budget | figures (ms, MiB) | ratio | budget | |"
  print "|---|---|---|---|---|"
  launch = "launch to first screen"
  memory = "memory: all processes, peak"
  early = "tab Structure right after the first screen"
  budget("demo launch / empty page's", "demo", "empty", launch, 1.25)
  budget("launch, 30 y / demo", "30y", "demo", launch, 1.3)
  budget("launch, 60 y / 30 y", "60y", "30y", launch, 1.15)
  slowest("slowest launch / median, 30 y", "30y", launch, 1.3)
  within("Structure right after the first screen / settled, 30 y", "30y", early, "tab Structure", 1.5)
  within("Structure right after the first screen / settled, 60 y", "60y", early, "tab Structure", 1.5)
  budget("Structure, 30 y / demo", "30y", "demo", "tab Structure", 1.3)
  budget("Performance, 30 y / demo", "30y", "demo", "tab Performance", 1.3)
  budget("Structure again, 30 y / demo", "30y", "demo", "tab Structure again", 1.1)
  budget("Performance again, 30 y / demo", "30y", "demo", "tab Performance again", 1.15)
  budget("Decisions, 30 y / demo", "30y", "demo", "tab Decisions", 1.2)
  n = split("Categories Yields Cash-like Portfolio", others, " ")
  for (i = 1; i <= n; i++) budget(others[i] ", 30 y / demo", "30y", "demo", "tab " others[i], 1.1)
  budget("memory, 30 y / demo", "30y", "demo", memory, 1.1)
  n = split("Structure|Performance|Decisions|Categories|Yields|Cash-like|Portfolio|Structure again|Performance again", tabs, "|")
  for (i = 1; i <= n; i++) budget(tabs[i] ", 60 y / 30 y", "60y", "30y", "tab " tabs[i], 1.3)
  budget("memory, 60 y / 30 y", "60y", "30y", memory, 1.3)
}
