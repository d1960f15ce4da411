interface Props {
  accountId: string;
  aliases: Record<string, string>;
  onConfigure: () => void;
}

export function AccountLabelChip({ accountId, aliases, onConfigure }: Props) {
  if (accountId === '') return null;
  const alias = aliases[accountId];
  if (alias !== undefined) {
    return (
      <span className="account-chip" title={`Account ${accountId}`}>
        {alias}
      </span>
    );
  }
  return (
    <span
      className="account-chip account-chip--unlabelled"
      role="button"
      tabIndex={0}
      title="Click to configure a human-readable label for this account"
      onClick={onConfigure}
      onKeyDown={(e) => e.key === 'Enter' && onConfigure()}
    >
      Account {accountId} · Configure label
    </span>
  );
}
