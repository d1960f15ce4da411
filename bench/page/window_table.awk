# The figures side by side, a column for each subject of `order`: their
# medians, or with -v runs=1 every run's value, smallest first.
function cell(subject, key,   count, v, i, out) {
  if (!runs) return figure(subject, key)
  if (!((subject SUBSEP key) in values)) return ""
  count = sorted(values[subject, key], v)
  for (i = 1; i <= count; i++) out = out (i > 1 ? " " : "") v[i]
  return out
}

END {
  n = split(order, subject, " ")
  line = "| " (runs ? "runs, smallest first" : "median") " |"
  for (s = 1; s <= n; s++) line = line " " subject[s] " |"
  print line
  line = "|---|"; for (s = 1; s <= n; s++) line = line "---|"; print line
  for (k = 1; k <= nkeys; k++) {
    line = "| " keys[k] " |"
    for (s = 1; s <= n; s++) line = line " " cell(subject[s], keys[k]) " |"
    print line
  }
}
