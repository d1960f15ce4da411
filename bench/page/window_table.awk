# The medians side by side, a column for each subject of `order`.
END {
  n = split(order, subject, " ")
  line = "| median |"; for (s = 1; s <= n; s++) line = line " " subject[s] " |"; print line
  line = "|---|";      for (s = 1; s <= n; s++) line = line "---|";            print line
  for (k = 1; k <= nkeys; k++) {
    line = "| " keys[k] " |"
    for (s = 1; s <= n; s++) line = line " " figure(subject[s], keys[k]) " |"
    print line
  }
}
