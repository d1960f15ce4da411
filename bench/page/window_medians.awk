# Reads the window bench's figures (subject, figure, value: one run's each,
# tab-separated) for window_table.awk and window_budgets.awk.
{
  if (!($2 in seen)) { seen[$2] = 1; keys[++nkeys] = $2 }
  values[$1, $2] = values[$1, $2] " " $3
}

# The list's values, smallest first, into v; their count.
function sorted(list, v,   n, i, j, t) {
  n = split(list, v, " ")
  for (i = 2; i <= n; i++) for (j = i; j > 1 && v[j - 1] + 0 > v[j] + 0; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
  return n
}

function median(list,   n, v) {
  n = sorted(list, v)
  return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
}

function largest(list,   n, v) {
  n = sorted(list, v)
  return v[n]
}

# The median of a figure of a subject; empty when it was not measured.
function figure(subject, key) {
  return (subject SUBSEP key) in values ? median(values[subject, key]) : ""
}
